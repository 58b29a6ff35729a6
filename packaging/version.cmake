# The program's and the package's version, QUORIN_VERSION: the project's
# VERSION, the number of commits up to the checked-out one and that commit's
# abbreviated hash, as in 1.0.42+g1a2b3c4. Each commit's package is newer than
# the one before it, because dpkg compares the commit counts as numbers, so a
# rebuilt package replaces the installed one.
#
# A shallow clone cannot count its commits and is refused (fetch its history
# with `git fetch --unshallow`); a git tree that git cannot read (for example
# one owned by another user) is refused with git's own message. A tree that
# is not a git checkout at all (an unpacked source archive) is version
# VERSION.0 with a warning.
#
# The checked-out commit is a configure dependency: a build after a commit or
# a checkout configures again and takes the new version.
#
# The Debian package's build (debian/rules) gives the version of its
# changelog as QUORIN_PACKAGE_VERSION, which is then the version: it builds
# a copy of the tree without its git history.

set(QUORIN_PACKAGE_VERSION "" CACHE STRING
  "The version to build, given by the package build (empty: counted from git)")
if(QUORIN_PACKAGE_VERSION)
  set(QUORIN_VERSION "${QUORIN_PACKAGE_VERSION}")
  return()
endif()

set(QUORIN_VERSION "${PROJECT_VERSION}.0")

if(NOT EXISTS "${PROJECT_SOURCE_DIR}/.git")
  message(WARNING "${PROJECT_SOURCE_DIR} is not a git checkout: "
    "the version is ${QUORIN_VERSION}, without a commit count")
  return()
endif()

find_package(Git REQUIRED)
function(quorin_git output)
  execute_process(COMMAND ${GIT_EXECUTABLE} ${ARGN}
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "git ${command} failed (${status}): ${err}"
      "The version is counted from the git history of ${PROJECT_SOURCE_DIR}.")
  endif()
  set(${output} "${out}" PARENT_SCOPE)
endfunction()

quorin_git(shallow rev-parse --is-shallow-repository)
if(shallow STREQUAL "true")
  message(FATAL_ERROR "${PROJECT_SOURCE_DIR} is a shallow clone: its commits "
    "cannot be counted for the version. Fetch the whole history with "
    "`git fetch --unshallow`, or clone without --depth.")
endif()
quorin_git(count rev-list --count HEAD)
quorin_git(commit rev-parse --short HEAD)
set(QUORIN_VERSION "${PROJECT_VERSION}.${count}+g${commit}")

# Configure again when HEAD moves: HEAD itself (a checkout), the branch it
# names (a commit) and HEAD's log (both); the files that exist of these.
execute_process(COMMAND ${GIT_EXECUTABLE} symbolic-ref -q HEAD
  WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
  OUTPUT_VARIABLE head_ref RESULT_VARIABLE detached
  OUTPUT_STRIP_TRAILING_WHITESPACE)
set(watched HEAD logs/HEAD packed-refs)
if(NOT detached)
  list(APPEND watched "${head_ref}")
endif()
foreach(name IN LISTS watched)
  quorin_git(path rev-parse --git-path "${name}")
  get_filename_component(path "${path}" ABSOLUTE BASE_DIR "${PROJECT_SOURCE_DIR}")
  if(EXISTS "${path}")
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${path}")
  endif()
endforeach()
