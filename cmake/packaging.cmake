# Installing the game and packaging it for Debian.
#
# `cmake --install BUILD` puts the game in <prefix>/games (where Debian keeps games), the
# gzipped manual page in <prefix>/share/man/man6 and README.md and LICENSE in
# <prefix>/share/doc/quorvantix, with every file README.md links or shows by a relative path
# (docs/...) at that path beside it. A build that has the atlas (quorvantix-atlas, made when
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
# The package's maintainer is whoever makes it: the project has no address of its own. It is
# the cache variable QV_MAINTAINER ("Full Name <address>"), or else, as dch takes it, the
# environment's DEBFULLNAME and DEBEMAIL when the build is configured. It fills the control
# file's Maintainer, the copyright file's Upstream-Contact and the trailer of every entry
# of the changelog, whose source is a template (@QV_MAINTAINER@ in each trailer). Only cpack
# needs it: configuring, building and `cmake --install` do not, and cpack -G DEB stops with
# a message naming QV_MAINTAINER where there is none (cmake/debian/cpack_config.cmake.in).
#
# Install components: "game" (the programs and their manual pages, in both), "docs"
# (README.md, what it links, and LICENSE: plain install only) and "debian" (copyright and
# changelog.gz: the package only).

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
set(qv_packaging_files "${QV_PACKAGING_DIR}/quorvantix.6.gz")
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
# The maintainer is filled in by cpack, as in the changelog's trailers.
string(CONCAT qv_maintainer_placeholder "@" "QV_MAINTAINER" "@")
file(CONFIGURE OUTPUT "${QV_PACKAGING_DIR}/copyright.in" @ONLY CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: quorvantix
Upstream-Contact: @qv_maintainer_placeholder@

Files: *
Copyright: 2026 the Quorvantix developers
License: Expat
 @qv_license_text@
")

# The maintainer as this build is configured: QV_MAINTAINER, or else DEBFULLNAME and
# DEBEMAIL as dch reads them (a DEBEMAIL of "Full Name <address>" gives the name where
# DEBFULLNAME is unset), or none. A value of the wrong form is refused here, at once, rather
# than when a package is made from it.
set(QV_MAINTAINER "" CACHE STRING
    "The Debian package's maintainer, \"Full Name <address>\" (empty: DEBFULLNAME and DEBEMAIL)")
include("${CMAKE_CURRENT_LIST_DIR}/debian/maintainer.cmake")
set(qv_maintainer "")
if(NOT QV_MAINTAINER STREQUAL "")
  set(qv_maintainer "${QV_MAINTAINER}")
  set(QV_MAINTAINER_FROM "QV_MAINTAINER")
elseif(NOT "$ENV{DEBEMAIL}" STREQUAL "")
  set(qv_name "$ENV{DEBFULLNAME}")
  set(qv_address "$ENV{DEBEMAIL}")
  if(qv_address MATCHES "^(.*[^ ]) *<(.*)>$")
    if(qv_name STREQUAL "")
      set(qv_name "${CMAKE_MATCH_1}")
    endif()
    set(qv_address "${CMAKE_MATCH_2}")
  endif()
  if(NOT qv_name STREQUAL "")
    set(qv_maintainer "${qv_name} <${qv_address}>")
    set(QV_MAINTAINER_FROM "DEBFULLNAME and DEBEMAIL")
  endif()
endif()
if(qv_maintainer STREQUAL "")
  message(STATUS "Debian package maintainer: none yet (cpack -G DEB needs QV_MAINTAINER)")
else()
  qv_maintainer_problem(qv_problem "${qv_maintainer}")
  if(qv_problem)
    message(FATAL_ERROR "The Debian package's maintainer (from ${QV_MAINTAINER_FROM}) "
                        "${qv_problem}: set QV_MAINTAINER to \"Full Name <address>\", as in "
                        "-DQV_MAINTAINER=\"Ann Example <ann@example.org>\".")
  endif()
  message(STATUS "Debian package maintainer: ${qv_maintainer} (from ${QV_MAINTAINER_FROM})")
endif()
# Written as a quoted CMake string into the file cpack reads.
string(REGEX REPLACE "([\\\"$])" "\\\\\\1" QV_CONFIGURED_MAINTAINER_QUOTED "${qv_maintainer}")
set(QV_DEBIAN_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/debian")
set(QV_COPYRIGHT_TEMPLATE "${QV_PACKAGING_DIR}/copyright.in")
configure_file("${QV_DEBIAN_SOURCE_DIR}/cpack_config.cmake.in" "${QV_PACKAGING_DIR}/cpack_config.cmake" @ONLY)
set(CPACK_PROJECT_CONFIG_FILE "${QV_PACKAGING_DIR}/cpack_config.cmake")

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

# What README.md links or shows by a relative path ([text](docs/x.md), ![alt](docs/x.png),
# [id]: docs/x.md) is installed at that path beside it, so that its links work where it is
# read installed. Addresses with a scheme and links within the page are not files; a target
# missing from the sources, outside them, or a directory is named and left out.
set(QV_README "${PROJECT_SOURCE_DIR}/README.md")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${QV_README}")
file(READ "${QV_README}" qv_readme)
# Each target is marked, then brackets and semicolons are dropped: in a CMake list they nest
# and split.
string(REPLACE "](" "\n@LINK@" qv_readme "${qv_readme}")
string(REGEX REPLACE "\n *\\[[^]\n]+\\]:[ \t]+" "\n@LINK@" qv_readme "${qv_readme}")
string(REGEX REPLACE "[][;]" "" qv_readme "${qv_readme}")
string(REGEX MATCHALL "\n@LINK@[^)\n]*" qv_links "${qv_readme}")
list(TRANSFORM qv_links REPLACE "^\n@LINK@" "")
set(qv_readme_targets "")
foreach(qv_link IN LISTS qv_links)
  string(STRIP "${qv_link}" qv_link)
  if(qv_link MATCHES "^<([^>]*)>")  # target "title", or <target> "title"
    set(qv_link "${CMAKE_MATCH_1}")
  else()
    string(REGEX REPLACE "[ \t].*$" "" qv_link "${qv_link}")
  endif()
  string(REGEX REPLACE "[#?].*$" "" qv_link "${qv_link}")
  if(qv_link STREQUAL "" OR qv_link MATCHES "^[A-Za-z][A-Za-z0-9+.-]*:|^/")
    continue()
  endif()
  cmake_path(SET qv_link NORMALIZE "${qv_link}")
  if(qv_link MATCHES "^\\.\\./|^\\.\\.$")
    message(WARNING "README.md links ${qv_link}, outside the sources: not installed")
  elseif(IS_DIRECTORY "${PROJECT_SOURCE_DIR}/${qv_link}")
    message(WARNING "README.md links the directory ${qv_link}: not installed")
  elseif(NOT EXISTS "${PROJECT_SOURCE_DIR}/${qv_link}")
    message(WARNING "README.md links ${qv_link}, which is not in the sources: not installed")
  elseif(NOT qv_link STREQUAL "README.md" AND NOT qv_link STREQUAL "LICENSE")
    list(APPEND qv_readme_targets "${qv_link}")
  endif()
endforeach()
list(REMOVE_DUPLICATES qv_readme_targets)
foreach(qv_target IN LISTS qv_readme_targets)
  cmake_path(GET qv_target PARENT_PATH qv_target_dir)
  install(FILES "${PROJECT_SOURCE_DIR}/${qv_target}"
    DESTINATION "${CMAKE_INSTALL_DOCDIR}/${qv_target_dir}" COMPONENT docs)
endforeach()

# The copyright file and changelog are made by cpack with the maintainer in them and handed
# over through the environment (cpack_config.cmake.in): this component is the package's only.
install(CODE "
  if(NOT DEFINED ENV{QV_DEBIAN_FILES})
    message(FATAL_ERROR \"The copyright file and changelog are made by cpack -G DEB, for the package\")
  endif()
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}\" TYPE FILE
    FILES \"\$ENV{QV_DEBIAN_FILES}/copyright\" \"\$ENV{QV_DEBIAN_FILES}/changelog.gz\")
  " COMPONENT debian EXCLUDE_FROM_ALL)

# The Debian package: one package of the components "game" and "debian".
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvantix)
set(CPACK_PACKAGE_VENDOR "the Quorvantix developers")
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
it as an SVG star chart, lists the goods worth carrying from a system to each
system within a jump, with what a unit earns, and plans a ship's best trade run
over a few stops, with the lines to type.")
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
# The maintainer (CPACK_DEBIAN_PACKAGE_MAINTAINER) is set as cpack starts: see above.
# Depends: what the programs link, as dpkg-shlibdeps finds it. The game opens libedit only
# at a terminal, so line editing is a Recommends; without it the game reads lines plainly.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(QV_LINE_EDITING AND LIBEDIT_FOUND)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libedit2")
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
