# cmake -DINPUT=file -DOUTPUT=file.cpp -DSYMBOL=name -P embed_file.cmake
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT}
"#include \"assets/blob.h\"\n\nnamespace {\nconst unsigned char bytes[] = {\n${bytes}\n};\n}\n\nnamespace brackleton {\nextern const Blob ${SYMBOL};\nconst Blob ${SYMBOL} = {bytes, ${size}};\n}\n")
