# The same three curves as gnuplot_curves.gp, but from an in-memory data block: gnuplot's fastest
# form. The block $samples comes from the file loaded before this one.
# gnuplot -e "picture='FILE'" SAMPLES_BLOCK.gp gnuplot_curves_block.gp
set terminal png size 640,480
set output picture
plot $samples using 1:2 with lines linecolor rgb "#55ff55" title "f1", \
     $samples using 1:3 with lines linecolor rgb "#aa0000" title "f2", \
     $samples using 1:4 with lines linecolor rgb "#ffff55" title "f3"
