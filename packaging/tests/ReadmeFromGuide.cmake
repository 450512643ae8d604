# The README.txt the packages ship is the user guide made readable in
# Notepad (packaging/MarkdownText.cmake):
#
#   cmake -DGUIDE=docs/user-guide.md -DTEXT=README.txt -P ReadmeFromGuide.cmake
#
# every heading of the guide stands in it, underlined; every line ends in
# CR LF and fits in 80 columns; no Markdown mark is left (code ticks, bold
# stars, a link's "](", a table's pipes, a heading's hashes).
cmake_minimum_required(VERSION 3.20)
set(faults "")

# CR LF, looked at in the bytes (file(READ) drops every CR): taken pair by
# pair, a line end is 0d0a, a bare LF 0a.
file(READ "${TEXT}" bytes HEX)
if(bytes STREQUAL "")
  message(FATAL_ERROR "${TEXT} is empty")
endif()
string(REGEX MATCHALL "0d0a|0a|.." pairs "${bytes}")
list(FIND pairs 0a bare)
if(bare GREATER_EQUAL 0)
  string(APPEND faults "a line ends in a bare LF\n")
endif()
if(NOT bytes MATCHES "0d0a$")
  string(APPEND faults "the last line has no CR LF\n")
endif()

file(READ "${TEXT}" readme)
file(STRINGS "${GUIDE}" headings REGEX "^#+[ \t]")
foreach(heading IN LISTS headings)
  string(REGEX REPLACE "^#+[ \t]+" "" heading "${heading}")
  string(REPLACE "`" "" heading "${heading}")
  string(REPLACE "**" "" heading "${heading}")
  string(FIND "\n${readme}" "\n${heading}\n" at)
  if(at LESS 0)
    string(APPEND faults "the heading \"${heading}\" is missing\n")
    continue()
  endif()
  string(LENGTH "${heading}\n" skip)
  math(EXPR at "${at} + ${skip}")
  string(SUBSTRING "${readme}" ${at} 1 rule)
  if(NOT rule MATCHES "[-=~]")
    string(APPEND faults "the heading \"${heading}\" is not underlined\n")
  endif()
endforeach()

# The lines, with the characters CMake's lists keep specially held apart.
string(ASCII 1 semi)
string(ASCII 3 lbr)
string(ASCII 128 cont_lo)
string(ASCII 191 cont_hi)
string(REPLACE "\\" "/" readme "${readme}")
string(REPLACE ";" "${semi}" readme "${readme}")
string(REPLACE "[" "${lbr}" readme "${readme}")
string(REPLACE "]" "${lbr}" readme "${readme}")
string(REPLACE "\n" ";" lines "${readme}")
set(number 0)
foreach(line IN LISTS lines)
  math(EXPR number "${number} + 1")
  string(REGEX REPLACE "[${cont_lo}-${cont_hi}]" "" chars "${line}")
  string(LENGTH "${chars}" columns)
  if(columns GREATER 80)
    string(APPEND faults "line ${number} is ${columns} columns long\n")
  endif()
  if(line MATCHES "`|\\*\\*|${lbr}\\(|^#|^ *\\|")
    string(APPEND faults "line ${number} keeps a Markdown mark: ${line}\n")
  endif()
endforeach()

if(NOT faults STREQUAL "")
  message(FATAL_ERROR "${TEXT} is not the guide made plain:\n${faults}")
endif()
