# Installation: the command in bin/, the libraries in lib/, the public headers under include/orvanex/ (included as
# "kit/braxel/decode.hpp", "api/mir/term.hpp", "codegen/lib/driver.hpp"), and a CMake package:
#   find_package(orvanex CONFIG REQUIRED)
#   target_link_libraries(app PRIVATE orvanex::codegen)   # or orvanex::api, orvanex::kit
include(CMakePackageConfigHelpers)

set(ORVANEX_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/orvanex)

install(TARGETS orvanex-codegen RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS orvanex_kit orvanex_api orvanex_codegen EXPORT orvanexTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/orvanex)
install(DIRECTORY kit/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/orvanex/kit FILES_MATCHING PATTERN "*.hpp")
# api/mir/term_read.hpp is private to the term's two sources.
install(DIRECTORY api/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/orvanex/api FILES_MATCHING PATTERN "*.hpp"
  PATTERN "term_read.hpp" EXCLUDE)
install(DIRECTORY codegen/lib/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/orvanex/codegen/lib
  FILES_MATCHING PATTERN "*.hpp")

install(EXPORT orvanexTargets NAMESPACE orvanex:: DESTINATION ${ORVANEX_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/orvanexConfig.cmake.in
  ${PROJECT_BINARY_DIR}/orvanexConfig.cmake INSTALL_DESTINATION ${ORVANEX_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/orvanexConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/orvanexConfig.cmake ${PROJECT_BINARY_DIR}/orvanexConfigVersion.cmake
  DESTINATION ${ORVANEX_CMAKE_DIR})
