# What a run may write: the GENIO file and the plan are never one file, only plain files are
# written, and the plan follows the rules of the GENIO file (an existing file only with --force, a
# folder that exists), checked before anything is converted; the two are saved both or neither.
# (Included from CMakeLists.txt: genioconv_e2e and ${fixtures} come from there.)

# The plan named as the GENIO file of the same run, however it is spelled: refused before anything
# is written, so the conversion is not drawn over.
genioconv_e2e(plot-is-the-output ${fixtures}/super.12da 2 ARGS --plot;@OUT@ NO_OUTPUT
  STDERR "super.mos: the plan would replace the GENIO file written in the same run")
genioconv_e2e(plot-is-the-output-spelled-otherwise ${fixtures}/super.12da 2 ARGS --plot;@WORK@/./../plot-is-the-output-spelled-otherwise/super.mos
  NO_OUTPUT STDERR "the plan would replace the GENIO file written in the same run")
genioconv_e2e(plot-is-the-named-output ${fixtures}/super.12da 2 ARGS -o;@WORK@/x.mos;--plot;@WORK@/x.mos
  NO_OUTPUT ABSENT x.mos STDERR "x.mos: the plan would replace the GENIO file")
genioconv_e2e(plot-is-the-merged-output ${fixtures}/super.12da 2 ARGS --merge;-o;@WORK@/all.mos;--plot;@WORK@/all.mos
  MORE_INPUTS ${fixtures}/points.12da NO_OUTPUT ABSENT all.mos STDERR "all.mos: the plan would replace the GENIO file")
# Even with --force, an existing GENIO file named as the plan stays as it was.
genioconv_e2e(plot-is-the-existing-output ${fixtures}/super.12da 2 ARGS --force;--plot;@OUT@ PREEXISTING "keep me"
  STDERR "the plan would replace the GENIO file")

# The plan follows the rules of the GENIO file.
genioconv_e2e(plot-exists ${fixtures}/super.12da 2 ARGS --plot;@WORK@/plan.svg NO_OUTPUT KEEP plan.svg "my own drawing"
  STDERR "plan.svg: the plan file exists. use --force to replace it")
genioconv_e2e(plot-exists-force ${fixtures}/super.12da 0 ARGS --force;--plot;@WORK@/plan.svg
  OUTPUT_MATCH "^GENIO   SUPER" STDERR "drew the plan in .*plan.svg")
genioconv_e2e(plot-in-a-missing-folder ${fixtures}/super.12da 2 ARGS --plot;@WORK@/missing/plan.svg NO_OUTPUT
  STDERR "plan.svg: the folder of the plan file does not exist")
# A plan that cannot be saved leaves an existing GENIO file as it was, --force or not.
genioconv_e2e(plot-in-a-missing-folder-keeps-the-output ${fixtures}/super.12da 2
  ARGS --force;--plot;@WORK@/missing/plan.svg PREEXISTING "keep me" STDERR "the folder of the plan file does not exist")
genioconv_e2e(merge-plot-in-a-missing-folder ${fixtures}/super.12da 2
  ARGS --merge;-o;@WORK@/all.mos;--plot;@WORK@/missing/plan.svg MORE_INPUTS ${fixtures}/points.12da
  NO_OUTPUT ABSENT all.mos STDERR "the folder of the plan file does not exist")
genioconv_e2e(merge-plot-exists ${fixtures}/super.12da 2
  ARGS --merge;-o;@WORK@/all.mos;--plot;@WORK@/plan.svg MORE_INPUTS ${fixtures}/points.12da
  NO_OUTPUT ABSENT all.mos KEEP plan.svg "my own drawing" STDERR "plan.svg: the plan file exists")
genioconv_e2e(output-in-a-missing-folder ${fixtures}/super.12da 2 ARGS -o;@WORK@/missing/super.mos NO_OUTPUT
  STDERR "super.mos: the folder of the output file does not exist")

# Only plain files are written: a named pipe or a device node named as an output is refused, with
# --force too, and stays what it is.
if(NOT WIN32)
  genioconv_e2e(output-is-a-pipe ${fixtures}/super.12da 2 ARGS -o;@WORK@/pipe.mos;--force FIFO pipe.mos NO_OUTPUT
    STDERR "pipe.mos: not a plain file \\(a device or a pipe\\)")
  genioconv_e2e(plot-is-a-pipe ${fixtures}/super.12da 2 ARGS --plot;@WORK@/pipe.svg FIFO pipe.svg NO_OUTPUT
    STDERR "pipe.svg: not a plain file \\(a device or a pipe\\). the plan file must be a plain file")
  genioconv_e2e(merge-into-a-pipe ${fixtures}/super.12da 2 ARGS --merge;--force;-o;@WORK@/pipe.mos FIFO pipe.mos
    MORE_INPUTS ${fixtures}/points.12da NO_OUTPUT STDERR "pipe.mos: not a plain file")
  genioconv_e2e(output-is-a-device ${fixtures}/super.12da 2 ARGS -o;@WORK@/node;--force DEVICE node NO_OUTPUT
    STDERR "node: not a plain file \\(a device or a pipe\\). the output file must be a plain file")
  genioconv_e2e(plot-is-a-device ${fixtures}/super.12da 2 ARGS --force;--plot;@WORK@/node DEVICE node NO_OUTPUT
    STDERR "node: not a plain file")
endif()

# Standard input and output as "-", as Unix tools take them. Standard input has no name: its
# output must be named (the GENIO header then names the output), and it is read once.
genioconv_e2e(stdin-to-file ${fixtures}/points.12da 0 STDIN ARGS -o;@OUT@ EXPECTED ${fixtures}/points.mos
  STDERR "wrote 5 design, 2 interface cut strings from 2 models to .*points.mos")
genioconv_e2e(file-to-stdout ${fixtures}/points.12da 0 ARGS -o;- STDOUT_EXPECTED ${fixtures}/points.mos NO_OUTPUT
  STDERR "to standard output")
genioconv_e2e(stdin-to-stdout ${fixtures}/points.12da 0 STDIN ARGS -o;- NO_OUTPUT STDOUT "^GENIO   STDIN\r\n017,RADI")
genioconv_e2e(stdin-needs-an-output-name ${fixtures}/points.12da 2 STDIN NO_OUTPUT ABSENT -.mos
  STDERR "<stdin>: standard input has no name to name the output by")
genioconv_e2e(stdin-read-once ${fixtures}/points.12da 2 STDIN ARGS --merge;-o;@WORK@/all.mos LAST_ARGS - NO_OUTPUT
  ABSENT all.mos STDERR "standard input can be read once")
genioconv_e2e(stdin-listed ${fixtures}/points.12da 0 STDIN ARGS --list NO_OUTPUT STDOUT "^  Kerbs\n  Design\n$")
genioconv_e2e(stdin-merged ${fixtures}/points.12da 0 STDIN ARGS --merge;-o;@WORK@/all.mos MORE_INPUTS ${fixtures}/super.12da
  STDERR "<stdin>: 5 design, 2 interface cut strings from 2 models")
genioconv_e2e(plot-to-stdout ${fixtures}/super.12da 0 ARGS --plot;- STDOUT "^<\\?xml.*<svg.*</svg>\n$"
  OUTPUT_MATCH "^GENIO   SUPER" STDERR "drew the plan on standard output")
genioconv_e2e(stdout-takes-one-output ${fixtures}/super.12da 2 ARGS -o;-;--plot;- NO_OUTPUT
  STDERR "standard output can take one output")
# A failed write to standard output fails the run.
if(NOT WIN32)
  genioconv_e2e(list-to-a-full-disk ${fixtures}/points.12da 1 ARGS --list STDOUT_FILE /dev/full NO_OUTPUT
    STDERR "cannot write to standard output: No space left on device")
  genioconv_e2e(stdout-on-a-full-disk ${fixtures}/points.12da 1 ARGS -o;- STDOUT_FILE /dev/full NO_OUTPUT
    STDERR "Cannot write to standard output. No space left on device")
  # A device or a pipe named as an input is refused: it might never end (/dev/zero) or be read only
  # once; standard input is the way in for what a program writes.
  genioconv_e2e(input-is-a-pipe ${fixtures}/pipe.12da 2 FIFO pipe.12da NO_OUTPUT
    STDERR "pipe.12da: not a plain file \\(a device or a pipe\\). to convert what a program writes, pipe it into standard input")
  genioconv_e2e(input-is-a-device ${fixtures}/zero.12da 2 DEVICE zero.12da NO_OUTPUT STDERR "zero.12da: not a plain file")
endif()

# Every front end's rule: a 12d ASCII file (another export named by mistake) is never written over,
# with --force too, nor a new file named as one.
genioconv_e2e(output-is-a-12d-file ${fixtures}/points.12da 2 ARGS --force;-o;@WORK@/other.12da
  KEEP other.12da "model \"Survey\"\n{\n}\n" STDERR "other.12da: a 12d ASCII file. the output file is never written over one")
genioconv_e2e(output-named-as-a-12d-file ${fixtures}/points.12da 2 ARGS -o;@WORK@/new.12daz NO_OUTPUT ABSENT new.12daz
  STDERR "new.12daz: a 12d ASCII file")
genioconv_e2e(plot-is-a-12d-file ${fixtures}/points.12da 2 ARGS --plot;@WORK@/plan.12da NO_OUTPUT ABSENT plan.12da
  STDERR "plan.12da: a 12d ASCII file. the plan file is never written over one")
