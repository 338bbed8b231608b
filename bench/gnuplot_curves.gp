# The three curves of the typical run from the same 200 samples, as gnuplot's png terminal
# draws them, reading the samples from a file three times; gnuplot_curves_block.gp is the
# faster form, from an in-memory data block.
# gnuplot -e "samples='FILE'; picture='FILE'" gnuplot_curves.gp
set terminal png size 640,480
set output picture
set datafile separator "\t"
plot samples using 1:2 with lines linecolor rgb "#55ff55" title "f1", \
     samples using 1:3 with lines linecolor rgb "#aa0000" title "f2", \
     samples using 1:4 with lines linecolor rgb "#ffff55" title "f3"
