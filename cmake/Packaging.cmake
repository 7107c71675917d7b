# The Debian package of this build: `cpack -G DEB` in the build folder makes
# oxtavel_<version>_<arch>.deb, installed under /usr.
set(CPACK_PACKAGE_NAME oxtavel)
set(CPACK_PACKAGE_VENDOR "The Oxtavel developers")
set(CPACK_PACKAGE_CONTACT "The Oxtavel developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "printable length-measurement worksheets for primary schools")
set(CPACK_PACKAGE_HOMEPAGE_URL ${OXTAVEL_HOMEPAGE})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The long description, in plain paragraphs: CPack puts the summary above it and indents it as
# dpkg wants.
set(CPACK_PACKAGE_DESCRIPTION
    "Oxtavel makes worksheets on which primary-school pupils practise measuring
lengths with a ruler: six rulers, each with a coloured bar to measure and a
blank for the answer. One window is both the sheet and its settings (tick
interval, figures, scale range, colours, bar lengths, start point, unit of the
answer); each print draws new problems, so a stack of different sheets comes
out.

From the command line it writes a whole class set, with answer keys, as one
PDF file. The program's texts are in Japanese.")
# The program without its debugging information.
set(CPACK_STRIP_FILES ON)

# What the program needs at run time, named by hand rather than found by dpkg-shlibdeps (a
# build tool the package should not need): the libraries the program links (objdump -p shows
# them, dpkg -S names their packages), Qt's X11 and Wayland platform plugins, the IPA faces the
# sheet is drawn in, and Qt's Japanese texts for its dialogs. Debian 12 has Qt 6.4.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6core6 (>= 6.4)"
    "libqt6gui6 (>= 6.4)"
    "libqt6widgets6 (>= 6.4)"
    "libqt6printsupport6 (>= 6.4)"
    "qt6-qpa-plugins (>= 6.4)"
    "qt6-translations-l10n"
    "fonts-ipafont-gothic"
    "libcups2"
    "libstdc++6"
    "libgcc-s1"
    "libc6")
list(JOIN CPACK_DEBIAN_PACKAGE_DEPENDS ", " CPACK_DEBIAN_PACKAGE_DEPENDS)

include(CPack)
