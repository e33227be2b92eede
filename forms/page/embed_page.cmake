# Compiles the page's style sheet and script into C++, with the SHA-256 of
# each in the form a Content-Security-Policy names it ("sha256-<base64>"), so
# that the report allows exactly these two and nothing else.
#   cmake -DSTYLE=report.css -DSCRIPT=report.js -DOUTPUT=page_resources.cpp -P embed_page.cmake

function(hex_to_base64 hex out)
  set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
  string(LENGTH "${hex}" length)
  set(result "")
  set(i 0)
  while(i LESS length)
    math(EXPR left "${length} - ${i}")
    if(left GREATER_EQUAL 6)
      string(SUBSTRING "${hex}" ${i} 6 group)
      set(pad 0)
    elseif(left EQUAL 4)
      string(SUBSTRING "${hex}" ${i} 4 group)
      string(APPEND group "00")
      set(pad 1)
    else()
      string(SUBSTRING "${hex}" ${i} 2 group)
      string(APPEND group "0000")
      set(pad 2)
    endif()
    math(EXPR value "0x${group}")
    foreach(shift 18 12 6 0)
      math(EXPR index "(${value} >> ${shift}) & 63")
      string(SUBSTRING "${alphabet}" ${index} 1 letter)
      string(APPEND result "${letter}")
    endforeach()
    if(pad GREATER 0)
      string(LENGTH "${result}" size)
      math(EXPR keep "${size} - ${pad}")
      string(SUBSTRING "${result}" 0 ${keep} result)
      foreach(n RANGE 1 ${pad})
        string(APPEND result "=")
      endforeach()
    endif()
    math(EXPR i "${i} + 6")
  endwhile()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

cmake_policy(SET CMP0054 NEW)
set(delimiter "korvasto_page")
foreach(part STYLE SCRIPT)
  file(READ "${${part}}" text)
  # The script's lines that are only a comment, and its indentation, are for
  # its developers: every report, and the browser page with its size budget,
  # goes without them (web/make_page.py leans it the same way).
  if(part STREQUAL "SCRIPT")
    string(REGEX REPLACE "\n[ \t]*//[^\n]*" "" text "\n${text}")
    string(REGEX REPLACE "\n[ \t]+" "\n" text "${text}")
    string(SUBSTRING "${text}" 1 -1 text)
  endif()
  string(FIND "${text}" ")${delimiter}\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${${part}} holds the literal's end )${delimiter}\"")
  endif()
  string(TOLOWER "${text}" lower)
  string(FIND "${lower}" "</s" closing)
  if(NOT closing EQUAL -1)
    message(FATAL_ERROR "${${part}} holds \"</s\", which could end its element early")
  endif()
  string(SHA256 digest "${text}")
  hex_to_base64("${digest}" hash)
  set(${part}_TEXT "${text}")
  set(${part}_HASH "sha256-${hash}")
endforeach()

file(WRITE "${OUTPUT}"
"// Generated from forms/page/ by embed_page.cmake; edit those files instead.
#include \"forms/page_resources.h\"

namespace korvasto::forms {

const std::string_view page_style = R\"${delimiter}(${STYLE_TEXT})${delimiter}\";
const std::string_view page_style_hash = \"${STYLE_HASH}\";
const std::string_view page_script = R\"${delimiter}(${SCRIPT_TEXT})${delimiter}\";
const std::string_view page_script_hash = \"${SCRIPT_HASH}\";

}  // namespace korvasto::forms
")
