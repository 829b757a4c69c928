# Build helpers shared by the layers.
#
#   orvanex_layer(<target> EXPORT_NAME <name> SOURCES <files...> [PUBLIC_DEPS <targets...>] [PRIVATE_DEPS ...])
#     One static library per layer (kit, api, codegen); its folders stay modules. The repository root is the
#     include root in the build tree ("kit/braxel/decode.hpp"), include/orvanex once installed.
#   orvanex_test(<target> LABEL <label> SOURCES <files...> DEPS <targets...>)
#     One GoogleTest executable; every test is registered with CTest under the label.

# Warnings: always -Wall -Wextra; fatal only with ORVANEX_WERROR (on in the presets and CI, off by default so that a
# consumer's build never fails on a newer compiler's new warning).
set(ORVANEX_WARNINGS -Wall -Wextra)
if(ORVANEX_WERROR)
  list(APPEND ORVANEX_WARNINGS -Werror)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # The known false alarms of g++ 12, all in one place; they stay visible but are never fatal.
  # - -Wrestrict and -Wstringop-overflow inside std::string at -O2/-O3 (GCC bug 105329);
  # - -Warray-bounds inside std::vector::insert at -O3;
  # - -Wmaybe-uninitialized around std::optional and std::variant at -O2/-O3.
  list(APPEND ORVANEX_WARNINGS -Wno-error=restrict -Wno-error=stringop-overflow
       $<$<NOT:$<CONFIG:Debug>>:-Wno-error=array-bounds>
       $<$<NOT:$<CONFIG:Debug>>:-Wno-error=maybe-uninitialized>)
endif()
if(ORVANEX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(ORVANEX_TSAN)
  add_compile_options(-fsanitize=thread)
  add_link_options(-fsanitize=thread)
endif()

# Unity batches for the libraries: a cold build compiles each header once per batch instead of once per source.
# (The test suites keep one translation unit per file: their file-local helpers share names.)
set(ORVANEX_UNITY_BATCH 8)

function(orvanex_layer target)
  cmake_parse_arguments(ARG "" "EXPORT_NAME" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  add_library(orvanex::${ARG_EXPORT_NAME} ALIAS ${target})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${ARG_EXPORT_NAME} OUTPUT_NAME ${target})
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/orvanex>)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_compile_options(${target} PRIVATE ${ORVANEX_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${ORVANEX_UNITY} UNITY_BUILD_BATCH_SIZE ${ORVANEX_UNITY_BATCH})
  if(ORVANEX_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # A batch includes sources as if they were headers, so g++ takes a source's file-local types in its own classes
    # for a header's fault; that warning means nothing here.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

function(orvanex_test target)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${ORVANEX_WARNINGS} ${ORVANEX_TEST_COMPILE_OPTIONS})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE ORVANEX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120
    PROPERTIES LABELS ${ARG_LABEL} ENVIRONMENT "ORVANEX_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
