# Installing the game and packaging it for Debian.
#
# `cmake --install BUILD` puts the game in <prefix>/games (where Debian keeps games), the
# gzipped manual page in <prefix>/share/man/man6 and README.md and LICENSE in
# <prefix>/share/doc/quorvantix. A build that has the atlas (quorvantix-atlas, made when
# nlohmann-json is found) installs it beside the game, with its manual page beside the
# game's.
#
# `cpack -G DEB` in the build directory makes quorvantix_<version>_<arch>.deb with the
# prefix /usr: the stripped game (and atlas), the manual pages, and in
# /usr/share/doc/quorvantix the machine-readable copyright file (made from LICENSE) and the
# gzipped changelog (cmake/debian/changelog). The package leaves out README.md, which is
# about building and developing the game from its sources (the manual pages are the
# player's documentation), and LICENSE, whose text the copyright file already carries.
#
# Install components: "game" (the programs and their manual pages, in both), "docs"
# (README.md and LICENSE: plain install only) and "debian" (copyright and changelog.gz: the
# package only).

include(GNUInstallDirs)

# Installing and packaging copy what is built, and never build it: a package made while the
# tests run must not relink the programs they are running.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# A STRING, not a PATH: CMake would turn a relative PATH given with -D into an absolute one.
set(QV_INSTALL_GAMESDIR "games" CACHE STRING
    "Where the game's program is installed, relative to the install prefix (Debian: games, for /usr/games)")

# Debian's manual pages and changelogs are compressed with gzip -9n: best compression,
# and no name or time stamp in the header, so the same text makes the same bytes.
find_program(QV_GZIP gzip)
if(NOT QV_GZIP)
  message(FATAL_ERROR "gzip not found: it compresses the manual page for installing")
endif()

set(QV_PACKAGING_DIR "${PROJECT_BINARY_DIR}/packaging")
set(QV_MAN_PAGE "${PROJECT_SOURCE_DIR}/man/quorvantix.6")
set(QV_ATLAS_MAN_PAGE "${PROJECT_SOURCE_DIR}/man/quorvantix-atlas.6")
set(QV_CHANGELOG "${PROJECT_SOURCE_DIR}/cmake/debian/changelog")
set(QV_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")

# Copies SOURCE into the packaging directory as NAME and gzips the copy in place there.
function(qv_gzipped_copy source name)
  add_custom_command(
    OUTPUT "${QV_PACKAGING_DIR}/${name}.gz"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${QV_PACKAGING_DIR}"
    COMMAND "${CMAKE_COMMAND}" -E copy "${source}" "${QV_PACKAGING_DIR}/${name}"
    COMMAND "${QV_GZIP}" -9nf "${QV_PACKAGING_DIR}/${name}"
    DEPENDS "${source}"
    COMMENT "Compressing ${name}"
    VERBATIM)
endfunction()

qv_gzipped_copy("${QV_MAN_PAGE}" quorvantix.6)
qv_gzipped_copy("${QV_CHANGELOG}" changelog)
set(qv_packaging_files "${QV_PACKAGING_DIR}/quorvantix.6.gz" "${QV_PACKAGING_DIR}/changelog.gz")
if(TARGET quorvantix-atlas)
  qv_gzipped_copy("${QV_ATLAS_MAN_PAGE}" quorvantix-atlas.6)
  list(APPEND qv_packaging_files "${QV_PACKAGING_DIR}/quorvantix-atlas.6.gz")
endif()
add_custom_target(quorvantix_packaging_files ALL DEPENDS ${qv_packaging_files})

# The copyright file in Debian's machine-readable format: the licence is the MIT licence
# (Debian's name for it: Expat), its text from "Permission is hereby granted" on, each
# line indented by one space and each empty line written as " .". Made again whenever
# LICENSE changes.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${QV_LICENSE}")
file(READ "${QV_LICENSE}" qv_license_text)
string(FIND "${qv_license_text}" "Permission is hereby granted" qv_grant_at)
if(qv_grant_at EQUAL -1)
  message(FATAL_ERROR "${QV_LICENSE} does not hold the MIT licence's grant: "
                      "the Debian copyright file cannot be made from it")
endif()
string(SUBSTRING "${qv_license_text}" ${qv_grant_at} -1 qv_license_text)
string(STRIP "${qv_license_text}" qv_license_text)
string(REGEX REPLACE "[ \t]+\n" "\n" qv_license_text "${qv_license_text}")
string(REGEX REPLACE "\n\n+" "\n\n" qv_license_text "${qv_license_text}")
string(REPLACE "\n\n" "\n.\n" qv_license_text "${qv_license_text}")
string(REPLACE "\n" "\n " qv_license_text "${qv_license_text}")
set(QV_MAINTAINER "the Quorvantix developers <quorvantix@example.org>")
file(CONFIGURE OUTPUT "${QV_PACKAGING_DIR}/copyright" @ONLY CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: quorvantix
Upstream-Contact: @QV_MAINTAINER@

Files: *
Copyright: 2026 the Quorvantix developers
License: Expat
 @qv_license_text@
")

install(TARGETS quorvantix RUNTIME DESTINATION "${QV_INSTALL_GAMESDIR}" COMPONENT game)
install(FILES "${QV_PACKAGING_DIR}/quorvantix.6.gz"
  DESTINATION "${CMAKE_INSTALL_MANDIR}/man6" COMPONENT game)
if(TARGET quorvantix-atlas)
  install(TARGETS quorvantix-atlas RUNTIME DESTINATION "${QV_INSTALL_GAMESDIR}" COMPONENT game)
  install(FILES "${QV_PACKAGING_DIR}/quorvantix-atlas.6.gz"
    DESTINATION "${CMAKE_INSTALL_MANDIR}/man6" COMPONENT game)
endif()
install(FILES "${PROJECT_SOURCE_DIR}/README.md" "${QV_LICENSE}"
  DESTINATION "${CMAKE_INSTALL_DOCDIR}" COMPONENT docs)
install(FILES "${QV_PACKAGING_DIR}/copyright" "${QV_PACKAGING_DIR}/changelog.gz"
  DESTINATION "${CMAKE_INSTALL_DOCDIR}" COMPONENT debian EXCLUDE_FROM_ALL)

# The Debian package: one package of the components "game" and "debian".
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvantix)
set(CPACK_PACKAGE_VENDOR "the Quorvantix developers")
set(CPACK_PACKAGE_CONTACT "${QV_MAINTAINER}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "space-trading game for the console")
set(CPACK_PACKAGE_DESCRIPTION
"Quorvantix is a single-player, text-only space-trading game. You command a
trading ship in one of eight galaxies of 256 star systems each: chart the
systems within a tank of fuel, read reports on named worlds, trade 17
commodities whose prices follow each system's economy, and travel by jump, by
a free long-range sneak, or by hyperspace to the next galaxy.

Every galaxy, system, market and planet description is computed from a few
seed words, so the same system is always the same. Commands can come from a
terminal, with line editing, or from a file or a pipe.")
if(TARGET quorvantix-atlas)
  string(APPEND CPACK_PACKAGE_DESCRIPTION "

The companion program quorvantix-atlas writes any galaxy as CSV or JSON, draws
it as an SVG star chart, and lists the goods worth carrying from a system to
each system within a jump, with what a unit earns.")
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_COMPONENTS_ALL game debian)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QV_MAINTAINER}")
# Depends: what the programs link, as dpkg-shlibdeps finds it. The game opens libedit only
# at a terminal, so line editing is a Recommends; without it the game reads lines plainly.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(QV_LINE_EDITING AND LIBEDIT_FOUND)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libedit2")
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
