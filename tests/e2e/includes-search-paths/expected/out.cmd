/*
 * MARLOVEN VERSION: 97.305
 * BUILT AT        : Sun Sep 09 2001 01:46:40AM
 * SOURCE          : SRC/MAIN.RXS
 * DESTINATION     : OUT.CMD
 */

/* @ START FILE: SRC/MAIN.RXS (Sun Sep 09 2001 01:46:40AM) */
say "main starts"
/* @ FILE>: SRC/MAIN.RXS, LINE: 2 */
/* @ START FILE: LIB2/UTIL.RXS (Sun Sep 09 2001 01:46:40AM) */
say "util from lib2"
/* @ END   FILE: LIB2/UTIL.RXS (processed 1 lines) */
/* @ FILE<: SRC/MAIN.RXS, LINE: 2 */
/* @ FILE>: SRC/MAIN.RXS, LINE: 3 */
/* @ START FILE: INC/DEEP.RXS (Sun Sep 09 2001 01:46:40AM) */
say "deep level 1"
/* @ FILE>: INC/DEEP.RXS, LINE: 2 */
/* @ START FILE: INC/DEEPER.RXS (Sun Sep 09 2001 01:46:40AM) */
say "deeper level 2 in INC/DEEPER.RXS SRC/MAIN.RXS"
/* @ END   FILE: INC/DEEPER.RXS (processed 1 lines) */
/* @ FILE<: INC/DEEP.RXS, LINE: 2 */
say "back in deep"
/* @ END   FILE: INC/DEEP.RXS (processed 3 lines) */
/* @ FILE<: SRC/MAIN.RXS, LINE: 3 */
/* @ FILE>: SRC/MAIN.RXS, LINE: 4 */
/* @ START FILE: LIB2/UTIL.RXS (Sun Sep 09 2001 01:46:40AM) */
say "util from lib2"
/* @ END   FILE: LIB2/UTIL.RXS (processed 1 lines) */
/* @ FILE<: SRC/MAIN.RXS, LINE: 4 */
say "main ends"
/* @ END   FILE: SRC/MAIN.RXS (processed 5 lines) */
