/*
 * MARLOVEN VERSION: 97.305
 * BUILT AT        : Sun Sep 09 2001 01:46:40AM
 * SOURCE          : MAIN.RXS
 * DESTINATION     : OUT.CMD
 */

/* @ START FILE: MAIN.RXS (Sun Sep 09 2001 01:46:40AM) */
say "start"
/* @ FILE>: MAIN.RXS, LINE: 2 */
/* @ START FILE: LIB/PART.RXS (Sun Sep 09 2001 01:46:40AM) */
x = 1
say "this quote is never closed
say "after"
/* @ END   FILE: LIB/PART.RXS (processed 5 lines) */
/* @ FILE<: MAIN.RXS, LINE: 2 */
say "end"
/* @ END   FILE: MAIN.RXS (processed 3 lines) */
