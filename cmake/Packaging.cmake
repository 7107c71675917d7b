# The Debian package of this build: `cpack -G DEB` in the build folder makes
# oxtavel_<version>_<arch>.deb, installed under /usr.
set(CPACK_PACKAGE_NAME oxtavel)
set(CPACK_PACKAGE_VENDOR "The Oxtavel developers")
set(CPACK_PACKAGE_CONTACT ${OXTAVEL_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${OXTAVEL_MAINTAINER})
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
    "libfontconfig1"
    "libzxing2"
    "libpoppler-qt6-3"
    "libopencv-core406"
    "libopencv-imgproc406"
    "libopencv-dnn406"
    "libstdc++6"
    "libgcc-s1"
    "libc6")
list(JOIN CPACK_DEBIAN_PACKAGE_DEPENDS ", " CPACK_DEBIAN_PACKAGE_DEPENDS)

# The package's changelog: Debian wants one in every package, for a package of its own making
# (version without a Debian revision) as /usr/share/doc/oxtavel/changelog.gz, in the format of a
# Debian changelog, dated with the release in RFC 5322 form and compressed with gzip -9n. It is
# installed with cmake --install too, so that both install the same files.
string(REGEX MATCH "^([0-9]+)-0?([0-9]+)-0?([0-9]+)$" release_date "${OXTAVEL_RELEASE_DATE}")
if(NOT release_date)
    message(FATAL_ERROR "OXTAVEL_RELEASE_DATE is not YYYY-MM-DD: ${OXTAVEL_RELEASE_DATE}")
endif()
set(release_year ${CMAKE_MATCH_1})
set(release_month ${CMAKE_MATCH_2})
set(release_day ${CMAKE_MATCH_3})
# The day of the week (Sakamoto's method; 0 is Sunday).
set(month_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
math(EXPR month_index "${release_month} - 1")
list(GET month_offsets ${month_index} month_offset)
set(year ${release_year})
if(release_month LESS 3)
    math(EXPR year "${year} - 1")
endif()
math(EXPR weekday
    "(${year} + ${year} / 4 - ${year} / 100 + ${year} / 400 + ${month_offset} + ${release_day}) % 7")
set(weekday_names Sun Mon Tue Wed Thu Fri Sat)
list(GET weekday_names ${weekday} weekday_name)
set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET month_names ${month_index} month_name)
if(release_day LESS 10)
    set(release_day "0${release_day}")
endif()
set(changelog ${PROJECT_BINARY_DIR}/changelog)
# Written only when it changes, so that it is compressed again only then.
file(CONFIGURE OUTPUT ${changelog} CONTENT
"oxtavel (${PROJECT_VERSION}) unstable; urgency=medium

  * Release ${PROJECT_VERSION}: ${CPACK_PACKAGE_DESCRIPTION_SUMMARY}.

 -- ${OXTAVEL_MAINTAINER}  ${weekday_name}, ${release_day} ${month_name} ${release_year} 00:00:00 +0000
")
find_program(OXTAVEL_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${changelog}.gz
    COMMAND ${OXTAVEL_GZIP} -9n --force --keep ${changelog}
    DEPENDS ${changelog}
    COMMENT "Compressing the changelog"
    VERBATIM)
add_custom_target(oxtavel_changelog ALL DEPENDS ${changelog}.gz)
install(FILES ${changelog}.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/oxtavel)

include(CPack)
