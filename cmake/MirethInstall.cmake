# Installation: libraries, headers under include/mireth/, the command-line tool, a CMake
# package and pkg-config files.
include(CMakePackageConfigHelpers)

set(MIRETH_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Mireth)

set(_mireth_targets mireth)
if(TARGET mireth_c)
  list(APPEND _mireth_targets mireth_c)
endif()

# Installed binaries find the installed libraries without LD_LIBRARY_PATH when the
# library folder is not one the system searches anyway (a relative run path keeps the
# tree relocatable; system prefixes such as /usr get none).
set(_mireth_system_libdirs ${CMAKE_PLATFORM_IMPLICIT_LINK_DIRECTORIES} ${CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES})
list(FIND _mireth_system_libdirs "${CMAKE_INSTALL_FULL_LIBDIR}" _mireth_system_libdir)
if(_mireth_system_libdir EQUAL -1 AND BUILD_SHARED_LIBS)
  file(RELATIVE_PATH _mireth_bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
  if(TARGET mireth_c)
    # mireth_c loads libmireth from its own folder.
    set_target_properties(mireth_c PROPERTIES INSTALL_RPATH "$ORIGIN")
  endif()
  if(TARGET mireth_tool)
    set_target_properties(mireth_tool PROPERTIES INSTALL_RPATH "$ORIGIN/${_mireth_bin_to_lib}")
  endif()
endif()

install(TARGETS ${_mireth_targets} EXPORT MirethTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

foreach(h IN LISTS MIRETH_PUBLIC_HEADERS)
  get_filename_component(_dir ${h} DIRECTORY)
  install(FILES mireth/${h} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/mireth/${_dir})
endforeach()
install(FILES ${MIRETH_GENERATED_INCLUDE_DIR}/mireth/mireth.h
              ${MIRETH_GENERATED_INCLUDE_DIR}/mireth/mirethversion.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/mireth)

# CMake package: find_package(Mireth 0.1) gives Mireth::mireth and Mireth::mireth_c.
install(EXPORT MirethTargets NAMESPACE Mireth:: DESTINATION ${MIRETH_CMAKE_DIR})
configure_package_config_file(cmake/MirethConfig.cmake.in
  ${PROJECT_BINARY_DIR}/MirethConfig.cmake INSTALL_DESTINATION ${MIRETH_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/MirethConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/MirethConfig.cmake ${PROJECT_BINARY_DIR}/MirethConfigVersion.cmake
        DESTINATION ${MIRETH_CMAKE_DIR})

# pkg-config files. Static libraries name what they need in Requires.private and
# Libs.private (zlib, the C++ run-time and libm), for `pkg-config --static`.
if(BUILD_SHARED_LIBS)
  set(MIRETH_PC_CFLAGS "")
  set(MIRETH_PC_PRIVATE_LIBS "")
else()
  set(MIRETH_PC_CFLAGS " -DMIRETH_STATIC")
  set(MIRETH_PC_PRIVATE_LIBS "-lstdc++ -lm")
endif()
set(MIRETH_PC_REQUIRES_PRIVATE "zlib")
# The prefix is the one given at install time (`cmake --install --prefix`), so the
# files are written when installing: configure now with a placeholder for it.
set(MIRETH_PC_PREFIX "@MIRETH_INSTALL_PREFIX@")
foreach(_dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${_dir}}")
    set(MIRETH_PC_${_dir} "${CMAKE_INSTALL_${_dir}}")
  else()
    set(MIRETH_PC_${_dir} "\${prefix}/${CMAKE_INSTALL_${_dir}}")
  endif()
endforeach()
set(_mireth_pc_files mireth)
if(TARGET mireth_c)
  list(APPEND _mireth_pc_files mireth_c)
endif()
foreach(_pc IN LISTS _mireth_pc_files)
  configure_file(cmake/${_pc}.pc.in ${PROJECT_BINARY_DIR}/pkgconfig/${_pc}.pc.in @ONLY)
  install(CODE "
    set(MIRETH_INSTALL_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    configure_file(\"${PROJECT_BINARY_DIR}/pkgconfig/${_pc}.pc.in\"
                   \"${PROJECT_BINARY_DIR}/pkgconfig/${_pc}.pc\" @ONLY)")
  install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/${_pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()
