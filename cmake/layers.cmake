# qd_layer(name dir... [DEPS libs...]): one static library made of every .cpp
# under the given folders. Headers are included from src/ ("platform/value/value.h").
# A folder without sources yet gives an INTERFACE library, so layers can be
# added file by file without touching this build.
function(qd_layer name)
  cmake_parse_arguments(L "" "" "DEPS" ${ARGN})
  set(srcs "")
  foreach(dir ${L_UNPARSED_ARGUMENTS})
    file(GLOB_RECURSE s CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND srcs ${s})
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${L_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${L_DEPS})
  endif()
endfunction()

# qd_layers_reached(out target): every qd_ library that target links,
# directly or through another.
function(qd_layers_reached out target)
  set(seen "")
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo t)
    if(NOT TARGET ${t} OR t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(libs ${t} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(libs ${t} LINK_LIBRARIES)
    endif()
    if(libs)
      list(APPEND todo ${libs})
    endif()
  endwhile()
  list(REMOVE_ITEM seen ${target})
  list(FILTER seen INCLUDE REGEX "^qd_")
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# qd_layer_never_reaches(target libs...): the build stops when target links
# one of libs, however indirectly (the batch commands and the form library
# must run without the screen).
function(qd_layer_never_reaches target)
  qd_layers_reached(reached ${target})
  foreach(lib ${ARGN})
    if(lib IN_LIST reached)
      message(FATAL_ERROR "${target} must not link ${lib} (it reaches: ${reached})")
    endif()
  endforeach()
endfunction()
