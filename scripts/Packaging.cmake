# `make package`: a Debian package of the program, the data builder, the desktop entry, the icon,
# the AppStream metainfo and the manual page (the data set is built by the user, not shipped).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME panorama)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Panorama developers <maintainers@users.noreply.c-seed-68d77584.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D mountain panorama of Switzerland with the names of what is visible")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A 3D view of the mountains of Switzerland and its border areas from any point,\nwith the names of the peaks, passes, glaciers, lakes and towns in sight, the\nsun, the moon and the stars at any hour.")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
# Only the program's own files: the data set's component stays out.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};Unspecified;/")

# Debian's copyright and changelog files, compressed as its policy asks.
set(_doc ${CMAKE_BINARY_DIR}/package-doc)
file(MAKE_DIRECTORY ${_doc})
file(WRITE ${_doc}/copyright
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: panorama\n\n"
     "Files: *\nCopyright: the Panorama developers\nLicense: the program's licence, shown on its About page\n"
     " The licences of the data sources are listed in the ATTRIBUTION file of each built data set.\n")
string(TIMESTAMP _today "%a, %d %b %Y 00:00:00 +0000" UTC)
file(WRITE ${_doc}/changelog
     "panorama (${PROJECT_VERSION}) unstable; urgency=medium\n\n  * Packaged with CPack.\n\n"
     " -- ${CPACK_PACKAGE_CONTACT}  ${_today}\n")
add_custom_command(OUTPUT ${_doc}/changelog.gz COMMAND gzip -9n -f -k ${_doc}/changelog DEPENDS ${_doc}/changelog)
add_custom_target(panorama-package-doc ALL DEPENDS ${_doc}/changelog.gz)
install(FILES ${_doc}/copyright ${_doc}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/panorama)
include(CPack)
