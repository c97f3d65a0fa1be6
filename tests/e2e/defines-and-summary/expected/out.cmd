/*
 * MARLOVEN VERSION: 97.305
 * BUILT AT        : Sun Sep 09 2001 01:46:40AM
 * SOURCE          : MAIN.RXS
 * DESTINATION     : OUT.CMD
 */

/* @ START FILE: MAIN.RXS (Sun Sep 09 2001 01:46:40AM) */
say "Hello, World!" "Hello"
say "'quoted name'   /* value keeps its comment */" 0123456789012345678901234567890123456789_cut_here
say "Hello, Earth" Earthplate
say "NAME undefined"
/* @ FILE>: MAIN.RXS, LINE: 11 */
/* @ START FILE: SUB.RXS (Sun Sep 09 2001 01:46:40AM) */
say "made in sub in sub"
/* @ END   FILE: SUB.RXS (processed 2 lines) */
/* @ FILE<: MAIN.RXS, LINE: 11 */
say "made in sub" greeting
/* @ END   FILE: MAIN.RXS (processed 12 lines) */
