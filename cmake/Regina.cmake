# The system REXX interpreter is a real dependency, not something we stand in for.
find_path(REGINA_INCLUDE_DIR rexxsaa.h)
find_library(REGINA_LIBRARY NAMES regina)
if(NOT REGINA_INCLUDE_DIR OR NOT REGINA_LIBRARY)
  message(FATAL_ERROR
    "Regina REXX development files not found (rexxsaa.h, libregina). "
    "On Debian: apt-get install libregina3-dev regina-rexx")
endif()
# The static archive (also in libregina3-dev) is what the standalone runtime
# links; its version is recorded in that runtime for `scripack inspect`.
find_library(REGINA_STATIC_LIBRARY NAMES libregina.a)
execute_process(COMMAND dpkg-query -W -f=\${Version} libregina3-dev
                OUTPUT_VARIABLE SCRIPACK_REGINA_VERSION ERROR_QUIET
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT SCRIPACK_REGINA_VERSION)
  set(SCRIPACK_REGINA_VERSION "(version unknown)")
endif()

# A target whose SCRIPACK_STATIC_LINK property is set links the static
# archive, every other one the shared library.
add_library(Regina::Shared UNKNOWN IMPORTED)
set_target_properties(Regina::Shared PROPERTIES IMPORTED_LOCATION "${REGINA_LIBRARY}")
add_library(Regina::Regina INTERFACE IMPORTED)
set_target_properties(Regina::Regina PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${REGINA_INCLUDE_DIR}"
  INTERFACE_LINK_LIBRARIES
    "$<IF:$<BOOL:$<TARGET_PROPERTY:SCRIPACK_STATIC_LINK>>,${REGINA_STATIC_LIBRARY},Regina::Shared>")
