# kz8_subsystem(name [DEPS sub...] [LIBS target...])
#   An object library `kz8_<name>` from src/<name>/*.cpp (less the EXCLUDE files,
#   such as the process entry). Headers are included by their path below src/
#   ("core/log.h"). DEPS names the layers below that the subsystem uses.
# kz8_link_subsystems(target sub...)
#   Links target with the engine library; the names document what a program uses
#   (and, in the ThreadSanitizer build, are what it links).
set(KZ8_SUBSYSTEMS "")

function(kz8_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS;LIBS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${name}/*.cpp)
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${PROJECT_SOURCE_DIR}/src/${name}/${excluded})
  endforeach()
  if(NOT sources)
    # A subsystem not written yet still gets a target, so its dependants link.
    set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(kz8_${name} OBJECT ${sources})
  target_include_directories(kz8_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  foreach(dep IN LISTS ARG_DEPS)
    target_link_libraries(kz8_${name} PUBLIC kz8_${dep})
  endforeach()
  target_link_libraries(kz8_${name} PUBLIC ${ARG_LIBS})
  set_property(GLOBAL PROPERTY KZ8_DEPS_${name} ${ARG_DEPS})
  list(APPEND KZ8_SUBSYSTEMS ${name})
  set(KZ8_SUBSYSTEMS ${KZ8_SUBSYSTEMS} PARENT_SCOPE)
endfunction()

function(kz8_subsystem_closure out)
  set(todo ${ARGN})
  set(seen "")
  while(todo)
    list(POP_FRONT todo sub)
    if(NOT sub IN_LIST seen)
      list(APPEND seen ${sub})
      get_property(deps GLOBAL PROPERTY KZ8_DEPS_${sub})
      list(APPEND todo ${deps})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(kz8_link_subsystems target)
  if(KZ8_TSAN)
    # The ThreadSanitizer build links the subsystems' objects themselves, not
    # the engine library: a program then compiles only the layers it stands on
    # (scripts/tsan.sh builds the video library's tests, not the whole engine).
    kz8_subsystem_closure(closure ${ARGN})
    foreach(sub IN LISTS closure)
      target_link_libraries(${target} PRIVATE kz8_${sub})
    endforeach()
  else()
    target_link_libraries(${target} PRIVATE kz8engine)
  endif()
endfunction()
