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
