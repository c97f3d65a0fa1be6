/*
 * MARLOVEN VERSION: 97.305
 * BUILT AT        : Sun Sep 09 2001 01:46:40AM
 * SOURCE          : MAIN.RXS
 * DESTINATION     : OUT.CMD
 */

/* @ START FILE: MAIN.RXS (Sun Sep 09 2001 01:46:40AM) */
say "line" 2
/* @ FILE>: MAIN.RXS, LINE: 3 */
/* @ START FILE: LIB.RXS (Sun Sep 09 2001 01:46:40AM) */
say "lib"
/* @ END   FILE: LIB.RXS (processed 1 lines) */
/* @ FILE<: MAIN.RXS, LINE: 3 */
/* @ END   FILE: MAIN.RXS (processed 3 lines) */
