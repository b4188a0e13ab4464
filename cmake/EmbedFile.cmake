# Writes the bytes of IN into OUT as a C++ array named SYMBOL (with SYMBOL_SIZE), in NAMESPACE, so a
# library carries a small build product (a jar) wherever the binary runs from.
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" length)
math(EXPR size "${length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n    " bytes "${bytes}")
file(WRITE ${OUT}.tmp "// Written by cmake/EmbedFile.cmake from ${IN}.\n#include <cstddef>\n\nnamespace ${NAMESPACE}\n{\nextern const unsigned char ${SYMBOL}[];\nextern const size_t ${SYMBOL}_SIZE;\nconst unsigned char ${SYMBOL}[] = {\n    ${bytes}\n};\nconst size_t ${SYMBOL}_SIZE = ${size};\n} // namespace ${NAMESPACE}\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
