# The same commit gives the same program and the same package, byte for byte, whatever
# folder it is cloned into and whenever it is built.
#
# Folders: the compiler writes the source and build folders into the debugging
# information, and that goes into the program's build ID, which stripping keeps. The
# prefix maps write both as "." (so a debugger finds the sources when started from the
# source folder).
#
# Time: one date stands for the sources, ZENTRAVO_SOURCE_DATE_EPOCH. It is the
# SOURCE_DATE_EPOCH of the environment when that is set and not empty; otherwise the
# time of the commit checked out; and in sources without their git history (a tarball),
# the date of the newest entry of the Debian changelog. Every custom build step runs
# with it as SOURCE_DATE_EPOCH, so Qt's resource compiler stamps the embedded files with
# it rather than with their times on disk; cpack stamps the package's files with it (see
# Packaging.cmake).

# Checked last to first, so the build folder wins when it lies inside the source folder.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)

function(zentravo_commit_time out_time)
  set(${out_time} "" PARENT_SCOPE)
  find_package(Git QUIET)
  if(NOT Git_FOUND)
    return()
  endif()
  # Only this project's own history counts, not that of a checkout the sources were
  # unpacked into.
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --show-toplevel --absolute-git-dir
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  RESULT_VARIABLE status OUTPUT_VARIABLE folders ERROR_QUIET
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0)
    return()
  endif()
  string(REPLACE "\n" ";" folders "${folders}")
  list(GET folders 0 top_level)
  list(GET folders 1 git_folder)
  file(REAL_PATH "${top_level}" top_level)
  file(REAL_PATH "${PROJECT_SOURCE_DIR}" source_folder)
  if(NOT top_level STREQUAL source_folder)
    return()
  endif()
  execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  RESULT_VARIABLE status OUTPUT_VARIABLE time ERROR_QUIET
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0 OR NOT time MATCHES "^[0-9]+$")
    return()
  endif()
  # A new commit or checkout moves HEAD's log, and the next build configures again.
  if(EXISTS ${git_folder}/logs/HEAD)
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 ${git_folder}/logs/HEAD)
  endif()
  set(${out_time} ${time} PARENT_SCOPE)
endfunction()

# The trailer line of the newest entry: " -- Name <address>  Tue, 15 Dec 2026 00:00:00 +0000".
function(zentravo_changelog_time changelog out_time)
  file(STRINGS ${changelog} trailer REGEX "^ -- .*>  " LIMIT_COUNT 1)
  string(REGEX REPLACE "^ -- .*>  " "" date "${trailer}")
  execute_process(COMMAND date --utc "--date=${date}" +%s
                  RESULT_VARIABLE status OUTPUT_VARIABLE time
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0 OR NOT time MATCHES "^[0-9]+$")
    message(FATAL_ERROR "${changelog}: no date in the trailer of its newest entry: \"${trailer}\"")
  endif()
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
  set(${out_time} ${time} PARENT_SCOPE)
endfunction()

if(NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(ZENTRAVO_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
  set(source_date_from "SOURCE_DATE_EPOCH")
else()
  zentravo_commit_time(ZENTRAVO_SOURCE_DATE_EPOCH)
  set(source_date_from "the commit")
  if(ZENTRAVO_SOURCE_DATE_EPOCH STREQUAL "")
    zentravo_changelog_time(${PROJECT_SOURCE_DIR}/data/debian/changelog ZENTRAVO_SOURCE_DATE_EPOCH)
    set(source_date_from "the Debian changelog")
  endif()
endif()
if(NOT ZENTRAVO_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is \"${ZENTRAVO_SOURCE_DATE_EPOCH}\", not seconds since 1970")
endif()
message(STATUS "Source date: ${ZENTRAVO_SOURCE_DATE_EPOCH}, from ${source_date_from}")

set_property(GLOBAL PROPERTY RULE_LAUNCH_CUSTOM
             "\"${CMAKE_COMMAND}\" -E env SOURCE_DATE_EPOCH=${ZENTRAVO_SOURCE_DATE_EPOCH}")

# Folders that the install makes, and cpack with it, are open to all for reading,
# whatever the umask of the one who builds.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
