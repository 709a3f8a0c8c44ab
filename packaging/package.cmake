# The Debian package: `cmake --build build --target package` (or `cd build && cpack`) makes
# quorvel-hr_<version>-1_<arch>.deb from the install rules below.
#
# /usr/lib/quorvel-hr holds the two executables with what they only read (templates, the guide) and the
# marker that tells the program it is installed; the launchers on the PATH are links to them.
set(HR_PACKAGE quorvel-hr)
set(HR_LIBDIR lib/${HR_PACKAGE})
set(HR_PACKAGE_MAINTAINER "Personnel Records Maintainers <maintainers@quorvel-hr.invalid>")
set(_gen ${CMAKE_BINARY_DIR}/packaging)
set(_src ${CMAKE_SOURCE_DIR}/packaging)
file(MAKE_DIRECTORY ${_gen})

install(TARGETS hr bak RUNTIME DESTINATION ${HR_LIBDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/reports DESTINATION ${HR_LIBDIR})
install(FILES ${CMAKE_SOURCE_DIR}/resources/Help.html DESTINATION ${HR_LIBDIR})
file(WRITE ${_gen}/INSTALLED
  "This folder was installed by the package ${HR_PACKAGE}: the program keeps every user's data,\n"
  "lists, templates and log in the user's own data folder (see quorvel-hr --help), never here.\n")
install(FILES ${_gen}/INSTALLED DESTINATION ${HR_LIBDIR})

file(CREATE_LINK ../${HR_LIBDIR}/hr ${_gen}/${HR_PACKAGE} SYMBOLIC)
file(CREATE_LINK ../${HR_LIBDIR}/bak ${_gen}/${HR_PACKAGE}-bak SYMBOLIC)
install(FILES ${_gen}/${HR_PACKAGE} ${_gen}/${HR_PACKAGE}-bak DESTINATION bin)

install(FILES ${_src}/${HR_PACKAGE}.desktop DESTINATION share/applications)
configure_file(${_src}/cn.quorvel.personnel.metainfo.xml ${_gen}/cn.quorvel.personnel.metainfo.xml @ONLY)
install(FILES ${_gen}/cn.quorvel.personnel.metainfo.xml DESTINATION share/metainfo)
foreach(_size 16 22 24 32 48 64 128 256)
  install(FILES ${_src}/icons/${_size}.png DESTINATION share/icons/hicolor/${_size}x${_size}/apps
    RENAME ${HR_PACKAGE}.png)
endforeach()

# Manual pages and the changelog go compressed, without name or time in the header (reproducible).
set(PACKAGE_VERSION ${PROJECT_VERSION}-1)
set(PACKAGE_MAINTAINER ${HR_PACKAGE_MAINTAINER})
configure_file(${_src}/changelog.in ${_gen}/changelog.Debian @ONLY)
configure_file(${_src}/${HR_PACKAGE}.1 ${_gen}/${HR_PACKAGE}.1 @ONLY)
configure_file(${_src}/${HR_PACKAGE}-bak.1 ${_gen}/${HR_PACKAGE}-bak.1 @ONLY)
set(_compressed)
foreach(_file ${HR_PACKAGE}.1 ${HR_PACKAGE}-bak.1 changelog.Debian)
  add_custom_command(OUTPUT ${_gen}/${_file}.gz
    COMMAND gzip -9n -c ${_gen}/${_file} > ${_gen}/${_file}.gz
    DEPENDS ${_gen}/${_file})
  list(APPEND _compressed ${_gen}/${_file}.gz)
endforeach()
add_custom_target(package_files ALL DEPENDS ${_compressed})
install(FILES ${_gen}/${HR_PACKAGE}.1.gz ${_gen}/${HR_PACKAGE}-bak.1.gz DESTINATION share/man/man1)
install(FILES ${_src}/copyright ${_gen}/changelog.Debian.gz DESTINATION share/doc/${HR_PACKAGE})
install(FILES ${_src}/lintian-overrides DESTINATION share/lintian/overrides RENAME ${HR_PACKAGE})

# cpack installs what scripts/package.sh has built (the two programs and package_files), without
# building every test first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${HR_PACKAGE})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${HR_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${HR_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from dpkg-shlibdeps; what is loaded by name at run time is listed here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-wqy-microhei")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "personnel records for one company
A Chinese-language desktop program for a company's personnel files: every
employee's record with photo, the department tree, seven kinds of
sub-records, reminders, statistics, certificates, an address book,
spreadsheet exchange and printed reports, with a backup tool for scheduled
jobs.
.
The records live in an embedded database file in each user's data folder,
or in a folder that a setting file names so that several accounts share
it; a PostgreSQL server can serve several clerks.")
include(CPack)
