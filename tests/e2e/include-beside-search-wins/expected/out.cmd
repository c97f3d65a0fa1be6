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
/* @ START FILE: INC/B.RXS (Sun Sep 09 2001 01:46:40AM) */
say "inc b"
/* @ END   FILE: INC/B.RXS (processed 1 lines) */
/* @ FILE<: LIB/A.RXS, LINE: 2 */
/* @ END   FILE: LIB/A.RXS (processed 2 lines) */
/* @ FILE<: MAIN.RXS, LINE: 1 */
/* @ END   FILE: MAIN.RXS (processed 1 lines) */
