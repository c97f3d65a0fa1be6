/*
 * MARLOVEN VERSION: 97.305
 * BUILT AT        : Sun Sep 09 2001 01:46:40AM
 * SOURCE          : MAIN.RXS
 * DESTINATION     : OUT.CMD
 */

/* @ START FILE: MAIN.RXS (Sun Sep 09 2001 01:46:40AM) */
#=10
do i = 1 to 3
#=#+1
#.i = i * 2
end
#.count = #
say # #.3 #.count
/* @ END   FILE: MAIN.RXS (processed 8 lines) */
