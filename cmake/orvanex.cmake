# Build helpers shared by every folder.
#
#   orvanex_library(<target> SOURCES <files...> [DEPS <targets...>])
#     One static library per folder; the repository root is its include root, so
#     headers are included as "kit/braxel/decode.hpp".
#   orvanex_test(<target> SOURCES <files...> [DEPS <targets...>])
#     One GoogleTest executable per library; every test is registered with CTest.

set(ORVANEX_WARNINGS -Wall -Wextra -Werror)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # g++ 12 reports false -Wrestrict (and -Wstringop-overflow) warnings inside
  # std::string at -O2/-O3 (GCC bug 105329); keep them visible but not fatal.
  list(APPEND ORVANEX_WARNINGS -Wno-error=restrict -Wno-error=stringop-overflow)
  # The same holds for -Wmaybe-uninitialized around std::optional at -O3.
  list(APPEND ORVANEX_WARNINGS $<$<CONFIG:Release>:-Wno-error=maybe-uninitialized>)
endif()
if(ORVANEX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

function(orvanex_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${ORVANEX_WARNINGS})
  if(ARG_DEPS)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

function(orvanex_test target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${ORVANEX_WARNINGS})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE ORVANEX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "ORVANEX_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# The same, taking every .cpp file of the folder (tests: every *_test.cpp), so
# that several people can add modules to one folder without editing its list.
function(orvanex_glob_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  orvanex_library(${target} SOURCES ${srcs} DEPS ${ARG_DEPS})
endfunction()

function(orvanex_glob_test target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT srcs)
    return()
  endif()
  orvanex_test(${target} SOURCES ${srcs} DEPS ${ARG_DEPS})
endfunction()
