# Copies a style sheet without its comments and blank lines: the page's budget is its bytes, and
# the comments are for whoever reads the source.
#   cmake -DINPUT=FILE -DOUTPUT=FILE -P strip_css_comments.cmake
file(READ ${INPUT} css)
string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" css "${css}")
string(REGEX REPLACE "\n[ \t]*(\n[ \t]*)+" "\n" css "${css}")
file(WRITE ${OUTPUT} "${css}")
