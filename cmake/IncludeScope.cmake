# scripack_include_scope(TARGET PATH...): TARGET, and whatever links it, sees
# the listed folders or headers of the source tree under their usual names
# ("container/rexx_code.h") and nothing else of the tree. Each target gets a
# folder of its own in the build tree holding links to just those paths, so an
# include of a subsystem the target does not link fails to compile.
function(scripack_include_scope target)
  set(scope ${CMAKE_BINARY_DIR}/include-scopes/${target})
  foreach(path IN LISTS ARGN)
    get_filename_component(parent ${scope}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${path} ${scope}/${path} SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${scope})
  else()
    target_include_directories(${target} PUBLIC ${scope})
  endif()
endfunction()
