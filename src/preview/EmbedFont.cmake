# cmake -DIN=font.psf.gz -DPSF=font.psf -DOUT=PreviewFontData.cpp -P EmbedFont.cmake:
# the console font unpacked, and its bytes as a C++ array.
execute_process(COMMAND gzip -dc "${IN}" OUTPUT_FILE "${PSF}" RESULT_VARIABLE unpacked)
if(NOT unpacked EQUAL 0)
  message(FATAL_ERROR "cannot unpack ${IN}")
endif()
file(READ "${PSF}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE "${OUT}" "#include \"preview/PreviewFontData.h\"\n\nnamespace vorel::preview {\n\n"
  "const std::uint8_t PreviewFontPsf[] = {${bytes}};\nconst std::size_t PreviewFontPsfSize = ${size};\n\n}  // namespace vorel::preview\n")
