/*
 * MARLOVEN VERSION: 97.305
 * BUILT AT        : Sun Sep 09 2001 01:46:40AM
 * SOURCE          : MAIN.RXS
 * DESTINATION     : OUT.CMD
 */

/* @ START FILE: MAIN.RXS (Sun Sep 09 2001 01:46:40AM) */
/* @ FILE>: MAIN.RXS, LINE: 1 */
/* @ START FILE: LIB/A.RXS (Sun Sep 09 2001 01:46:40AM) */
say "a"
/* @ FILE>: LIB/A.RXS, LINE: 2 */
/* @ START FILE: LIB/B.RXS (Sun Sep 09 2001 01:46:40AM) */
say "lib b"
/* @ END   FILE: LIB/B.RXS (processed 1 lines) */
/* @ FILE<: LIB/A.RXS, LINE: 2 */
/* @ END   FILE: LIB/A.RXS (processed 2 lines) */
/* @ FILE<: MAIN.RXS, LINE: 1 */
/* @ FILE>: MAIN.RXS, LINE: 2 */
/* @ START FILE: SRC/C.RXS (Sun Sep 09 2001 01:46:40AM) */
say "c"
/* @ FILE>: SRC/C.RXS, LINE: 2 */
/* @ START FILE: SRC/B.RXS (Sun Sep 09 2001 01:46:40AM) */
say "src b"
/* @ END   FILE: SRC/B.RXS (processed 1 lines) */
/* @ FILE<: SRC/C.RXS, LINE: 2 */
/* @ END   FILE: SRC/C.RXS (processed 2 lines) */
/* @ FILE<: MAIN.RXS, LINE: 2 */
/* @ END   FILE: MAIN.RXS (processed 2 lines) */
