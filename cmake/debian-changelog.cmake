# The Debian package's changelog, made from CHANGELOG.md at configure time
# so that the two cannot tell different stories. Each "## VERSION (DATE)"
# becomes an entry, each "- " item a "  * " item, and its further lines,
# indented by two blanks there, are indented by four here; the entry's
# trailer carries the maintainer and the date at midnight UTC in the form
# Debian asks for. The newest version must be the project's.
#
#   qf_debian_changelog(<CHANGELOG.md> <output>)
function(qf_debian_changelog source output)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(STRINGS ${source} lines)
  set(text "")
  set(trailer "")
  set(first_version "")
  set(in_entry FALSE)
  foreach(line IN LISTS lines)
    if(line MATCHES "^## ([0-9][^ ]*) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$")
      set(version ${CMAKE_MATCH_1})
      qf_debian_date(date ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4})
      if(first_version STREQUAL "")
        set(first_version ${version})
      endif()
      string(APPEND text "${trailer}${QF_PACKAGE_NAME} (${version}) unstable; urgency=medium\n\n")
      set(trailer "\n -- ${QF_PACKAGE_MAINTAINER}  ${date}\n\n")
      set(in_entry TRUE)
    elseif(line MATCHES "^## ")
      message(FATAL_ERROR "${source}: a version heading is \"## VERSION (YYYY-MM-DD)\": ${line}")
    elseif(in_entry AND line MATCHES "^- (.*)$")
      string(APPEND text "  * ${CMAKE_MATCH_1}\n")
    elseif(in_entry AND line MATCHES "^  (.*)$")
      string(APPEND text "    ${CMAKE_MATCH_1}\n")
    elseif(in_entry AND NOT line STREQUAL "")
      message(FATAL_ERROR "${source}: inside a version only items (\"- \") and their lines (\"  \"): ${line}")
    endif()
  endforeach()
  if(NOT first_version STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "${source}: its newest version is '${first_version}', "
                        "the project's ${PROJECT_VERSION}: add the new version's entry")
  endif()
  # A trailer ends with one line end, not two.
  string(REGEX REPLACE "\n\n$" "\n" trailer "${trailer}")
  file(WRITE ${output} "${text}${trailer}")
endfunction()

# "Thu, 17 Dec 2026 00:00:00 +0000" for 2026-12-17; the weekday by Zeller's
# rule, January and February counted as months 13 and 14 of the year before.
function(qf_debian_date out year month day)
  math(EXPR m "${month}")
  math(EXPR d "${day}")
  math(EXPR y "${year}")
  if(m LESS 3)
    math(EXPR m "${m} + 12")
    math(EXPR y "${y} - 1")
  endif()
  math(EXPR h "(${d} + (13 * (${m} + 1)) / 5 + ${y} + ${y} / 4 - ${y} / 100 + ${y} / 400) % 7")
  set(weekdays Sat Sun Mon Tue Wed Thu Fri)
  list(GET weekdays ${h} weekday)
  math(EXPR month_index "${month} - 1")
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET months ${month_index} month_name)
  set(${out} "${weekday}, ${day} ${month_name} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()
