# The system REXX interpreter is a real dependency, not something we stand in for.
find_path(REGINA_INCLUDE_DIR rexxsaa.h)
find_library(REGINA_LIBRARY NAMES regina)
if(NOT REGINA_INCLUDE_DIR OR NOT REGINA_LIBRARY)
  message(FATAL_ERROR
    "Regina REXX development files not found (rexxsaa.h, libregina). "
    "On Debian: apt-get install libregina3-dev regina-rexx")
endif()
add_library(Regina::Regina UNKNOWN IMPORTED)
set_target_properties(Regina::Regina PROPERTIES
  IMPORTED_LOCATION "${REGINA_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${REGINA_INCLUDE_DIR}")
