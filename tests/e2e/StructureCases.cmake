# The file's own structure is read as strictly as its values. Bytes that cannot be text, blocks
# that never close and a file that ends inside a block or a number end the run with FILE:LINE and
# save nothing; a string with nothing to write is not written and says why.
set(structure ${fixtures}/structure)
set(structureVariants ${CMAKE_CURRENT_BINARY_DIR}/variants)

# A NUL byte is not text: the run ends on its line, whatever stands before or after it (the second
# model, the points after it, the rest of a name).
set(nulMessage "The line holds a NUL byte \\(character 0\\), which is not text")
genioconv_e2e(nul-between-models ${structure}/nul-between-models.12da 1 NO_OUTPUT
              STDERR "nul-between-models.12da:10: ${nulMessage}")
genioconv_e2e(nul-in-data-block ${structure}/nul-in-data.12da 1 NO_OUTPUT
              STDERR "nul-in-data.12da:7: ${nulMessage}")
genioconv_e2e(nul-in-name ${structure}/nul-in-name.12da 1 NO_OUTPUT
              STDERR "nul-in-name.12da:4: ${nulMessage}")

# A file cut short (an export still being written, a copy cut off) is no complete conversion: inside
# a number and three blocks, between two strings of a model, right after a data block's opening.
file(READ ${fixtures}/points.12da pointsText)
function(structure_cut name length)
  string(SUBSTRING "${pointsText}" 0 ${length} text)
  file(WRITE ${structureVariants}/${name}/points.12da "${text}")
  genioconv_e2e(${name} ${structureVariants}/${name}/points.12da 1 NO_OUTPUT ${ARGN})
endfunction()
string(FIND "${pointsText}" "-5.5 6 -0.0" at)
math(EXPR length "${at} + 11") # "... -0.0" of "-0.02": a number cut in two
structure_cut(cut-inside-a-number ${length}
  STDERR "points.12da:20: The file ends inside the data block that begins at line 19 and 2 blocks around it: it was cut short, or it is still being written")
string(FIND "${pointsText}" "  string 3d {\n    name \"Back\"" at)
structure_cut(cut-between-strings ${at}
  STDERR "points.12da:16: The file ends inside the model that begins at line 1: it was cut short")
string(FIND "${pointsText}" "    data {\n      -5.5" at)
math(EXPR length "${at} + 10")
structure_cut(cut-after-a-block-opens ${length}
  STDERR "points.12da:19: The file ends inside the data block that begins at line 19 and 2 blocks around it")

# A string without its closing brace: its points are not written under the next string's name.
genioconv_e2e_variant(string-not-closed points.12da 1 NO_OUTPUT
  REPLACE "      101 201\n    }\n  }\n" "      101 201\n    }\n"
  STDERR "points.12da:10: A string begins here inside the string that begins at line 3, which has no closing brace before it")
# A model without its closing brace: the next model does not begin inside it.
genioconv_e2e_variant(model-not-closed points.12da 1 NO_OUTPUT
  REPLACE "      7 8 9\n    }\n  }\n}\n" "      7 8 9\n    }\n  }\n"
  STDERR "points.12da:28: A model begins here inside the model that begins at line 1, which has no closing brace before it")

# A control character in a name is no part of the names table's layout: the name is written with
# "?" in its place, and the summary counts every string.
string(ASCII 1 soh)
string(ASCII 27 esc)
genioconv_e2e_variant(control-character-in-name points.12da 0 REPLACE "name \"Back\"" "name \"MC02${soh}x\""
  OUTPUT_MATCH "080,MC02,[^\r]*\r\n.*000 Index=2 Type=Design Name=MC02\\?x\r\n000 Index=3 Type=Design Name=Auto1\r\n"
  STDERR "wrote 5 design, 2 interface cut strings from 2 models")
genioconv_e2e_variant(control-character-in-point-string-name points.12da 0
  REPLACE "name \"Back\"" "name \"${soh}Back\"" "name \"Lip\"" "name \"L${esc}cip\""
  OUTPUT_MATCH "Name=L\\?cip\r\n.*Name=\\?Back\r\n"
  STDERR "wrote 5 design, 2 interface cut strings from 2 models")
# Text of the file in a message reaches the terminal with its control characters escaped (ESC c
# would reset it). ("[" is kept out of these texts: it would break the list of replacements.)
genioconv_e2e_variant(control-character-in-message points.12da 1 NO_OUTPUT REPLACE "-5.5 6 -0.02" "-5.5 6 1${esc}c"
  STDERR "points.12da:20: '1\\\\x1Bc' is not a valid floating point value")

# A string with nothing to write is not written: it is named in a warning with its reason, and a
# file that holds only such strings saves nothing.
genioconv_e2e_variant(empty-data-block points.12da 0 REPLACE "      7 8 9\n" ""
  STDERR "points.12da:23: string 'Auto1' of model 'Kerbs' was not written: its data block at line 24 holds no point.*wrote 4 design, 2 interface cut strings from 2 models"
  OUTPUT_MATCH "Name=Back\r\n000 Index=3 Type=InterfaceCut Name=ia west\r\n")
file(WRITE ${structureVariants}/nothing-but-empty-strings/empty.12da
  "model \"M\"\n{\n  string 3d {\n    name \"gap\"\n    data {\n    }\n  }\n"
  "  string 2d {\n    name \"one value a line\"\n    z 5\n    data {\n      7\n\n      8\n    }\n  }\n}\n")
genioconv_e2e(nothing-but-empty-strings ${structureVariants}/nothing-but-empty-strings/empty.12da 3 NO_OUTPUT
  STDERR "empty.12da:3: string 'gap' of model 'M' was not written: its data block at line 5 holds no point.*empty.12da:8: string 'one value a line' of model 'M' was not written: its data block at line 11 holds no point.*nothing was saved")

# What is not a number: a mantissa without a digit, an exponent mark without digits.
foreach(pair "dot|." "minus-dot|-." "plus-dot|+." "dot-exponent|.e5" "bare-exponent|1e" "exponent-plus|1e+"
             "exponent-minus|1e-")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 name)
  list(GET pair 1 text)
  string(REGEX REPLACE "([.+])" "\\\\\\1" pattern "${text}")
  genioconv_e2e_variant(not-a-number-${name} points.12da 1 NO_OUTPUT REPLACE "-5.5 6 -0.02" "-5.5 6 ${text}"
    STDERR "points.12da:20: '${pattern}' is not a valid floating point value")
endforeach()

# Inputs that are not 12d ASCII text say what they are and what is wrong.
file(WRITE ${structureVariants}/empty-file/empty.12da "")
genioconv_e2e(empty-file ${structureVariants}/empty-file/empty.12da 1 NO_OUTPUT
  STDERR "empty.12da: The file is empty: it holds no 12d ASCII text")
genioconv_e2e(starts-with-nul ${structure}/starts-with-nul.12da 1 NO_OUTPUT
  STDERR "starts-with-nul.12da:1: ${nulMessage}")
genioconv_e2e(utf16-big-endian-without-mark ${structure}/utf16be-no-mark.12da 1 NO_OUTPUT
  STDERR "utf16be-no-mark.12da: The file is UTF-16 text \\(big-endian\\) without a byte-order mark")
genioconv_e2e(utf16-little-endian-without-mark ${structure}/utf16le-no-mark.12da 1 NO_OUTPUT
  STDERR "utf16le-no-mark.12da: The file is UTF-16 text \\(little-endian\\) without a byte-order mark")
genioconv_e2e(zip-after-other-bytes ${structure}/zip-after-bytes.12da 1 NO_OUTPUT
  STDERR "zip-after-bytes.12da: The file is not 12d ASCII text: it holds a ZIP archive that begins 19 bytes into the file")
# A .12daz is a ZIP archive, whatever else its bytes are: 12d ASCII text renamed .12daz and another
# kind of file are refused as not being one, an archive cut off on its way says it was cut short, one
# whose packed text is damaged says so; each names the file once and saves nothing.
set(notAnArchive "The file is named as a 12d archive \\(\\.12daz\\) but is not a ZIP archive")
configure_file(${fixtures}/points.12da ${structureVariants}/text-named-archive/points.12daz COPYONLY)
genioconv_e2e(text-named-archive ${structureVariants}/text-named-archive/points.12daz 1 NO_OUTPUT
  STDERR "/points.12daz: ${notAnArchive}: it holds plain text\\. If it is a 12d ASCII file, name it \\.12da\n$")
genioconv_e2e(picture-named-archive ${structure}/picture.12daz 1 NO_OUTPUT
  STDERR "/picture.12daz: ${notAnArchive}: it does not begin as one\\. It may be damaged, or be another kind of file\n$")
genioconv_e2e(archive-cut-short ${structure}/cut-archive.12daz 1 NO_OUTPUT
  STDERR "/cut-archive.12daz: The archive is cut short: it ends before the list of its contents that closes every ZIP archive \\(a copy or a download broken off, or an archive still being written\\)\n$")
genioconv_e2e(archive-cut-short-list ${structure}/cut-archive.12daz 2 ARGS --list NO_OUTPUT
  STDERR "^genioconv: [^\n]*/cut-archive.12daz: The archive is cut short: ")
genioconv_e2e(archive-damaged ${structure}/damaged-archive.12daz 1 NO_OUTPUT
  STDERR "/damaged-archive.12daz: The archive is damaged: the member \"modern.12da\" does not unpack to its size: its packed data is corrupt\n$")
file(MAKE_DIRECTORY ${structureVariants}/folder-input/site.12da)
genioconv_e2e(folder-as-input ${structureVariants}/folder-input/site.12da 2 NO_OUTPUT
  STDERR "site.12da: The name given is a folder, not a file")
# Values are separated by blanks: a tab joins two values into one field, and the message shows it.
genioconv_e2e_variant(tab-between-values points.12da 1 NO_OUTPUT REPLACE "      1 2\n" "      1\t2\n"
  STDERR "points.12da:14: '1\\\\t2' is not a valid floating point value \\(a tab does not separate the values of a line: they must be separated by blanks\\)")
