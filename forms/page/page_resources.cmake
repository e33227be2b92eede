# The rule that compiles the report page's style sheet and script into
# page_resources.cpp (embed_page.cmake), for korvasto-cli's --html and the
# browser page alike; sets `out` to the file's path.
function(korvasto_page_resources out)
  set(page_dir ${PROJECT_SOURCE_DIR}/forms/page)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/page_resources.cpp)
  add_custom_command(
    OUTPUT ${source}
    COMMAND ${CMAKE_COMMAND} -DSTYLE=${page_dir}/report.css -DSCRIPT=${page_dir}/report.js
            -DOUTPUT=${source} -P ${page_dir}/embed_page.cmake
    DEPENDS ${page_dir}/report.css ${page_dir}/report.js ${page_dir}/embed_page.cmake
    COMMENT "Compiling in the report page's style sheet and script"
    VERBATIM)
  set(${out} ${source} PARENT_SCOPE)
endfunction()
