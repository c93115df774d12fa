# A Debian package of what `cmake --install` puts in place: run `cpack -G DEB` in a
# build folder (see the README). The libraries the programs link come from
# dpkg-shlibdeps; what they load at run time without linking it is named here.
set(CPACK_PACKAGE_NAME twinbane)
set(CPACK_PACKAGE_VENDOR "Twinbane")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Twinbane <${TWINBANE_CONTACT_MAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "finds duplicate files and helps to remove them")
set(CPACK_PACKAGE_DESCRIPTION
    "Twinbane searches drives and folders for duplicate files: equal names, similar\n\
names, equal dates, sizes or types, or equal contents down to a match percentage.\n\
It lists the groups it finds, previews the current file, and lets the user check\n\
files by hand or by rule and move them to the trash, delete, copy, move, rename\n\
or replace them with links. The package also holds twinbane-scan, the same search\n\
on the command line.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${TWINBANE_WEB_SITE}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Loaded through Qt's plug-ins rather than linked: the SVG pictures (splash, icons), a
# font for the windows; the message box sounds, pictures beyond Qt's own formats for the
# viewer, and the desktop's opener are welcome but not needed.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt5svg5, fonts-dejavu-core | fonts-freefont-ttf")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "libqt5multimedia5-plugins, qt5-image-formats-plugins, kimageformat-plugins, xdg-utils")
include(CPack)
