# Installation: libraries, headers under include/mireth/, a CMake package and
# pkg-config files.
include(CMakePackageConfigHelpers)

set(MIRETH_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Mireth)

set(_mireth_targets mireth)
if(TARGET mireth_c)
  list(APPEND _mireth_targets mireth_c)
endif()

install(TARGETS ${_mireth_targets} EXPORT MirethTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

foreach(h IN LISTS MIRETH_PUBLIC_HEADERS)
  get_filename_component(_dir ${h} DIRECTORY)
  install(FILES mireth/${h} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/mireth/${_dir})
endforeach()
install(FILES ${MIRETH_GENERATED_INCLUDE_DIR}/mireth/mireth.h
              ${MIRETH_GENERATED_INCLUDE_DIR}/mireth/mirethversion.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/mireth)

install(EXPORT MirethTargets NAMESPACE Mireth:: DESTINATION ${MIRETH_CMAKE_DIR})
configure_package_config_file(cmake/MirethConfig.cmake.in
  ${PROJECT_BINARY_DIR}/MirethConfig.cmake INSTALL_DESTINATION ${MIRETH_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/MirethConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/MirethConfig.cmake ${PROJECT_BINARY_DIR}/MirethConfigVersion.cmake
        DESTINATION ${MIRETH_CMAKE_DIR})

if(BUILD_SHARED_LIBS)
  set(MIRETH_PC_PRIVATE_LIBS "")
  set(MIRETH_PC_REQUIRES_PRIVATE "zlib")
else()
  set(MIRETH_PC_PRIVATE_LIBS "-lstdc++")
  set(MIRETH_PC_REQUIRES_PRIVATE "zlib")
endif()
configure_file(cmake/mireth.pc.in ${PROJECT_BINARY_DIR}/mireth.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/mireth.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(TARGET mireth_c)
  configure_file(cmake/mireth_c.pc.in ${PROJECT_BINARY_DIR}/mireth_c.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/mireth_c.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endif()
