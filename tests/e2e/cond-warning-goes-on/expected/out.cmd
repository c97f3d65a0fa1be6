/*
 * MARLOVEN VERSION: 97.305
 * BUILT AT        : Sun Sep 09 2001 01:46:40AM
 * SOURCE          : MAIN.RXS
 * DESTINATION     : OUT.CMD
 */

/* @ START FILE: MAIN.RXS (Sun Sep 09 2001 01:46:40AM) */
/* @ FILE>: MAIN.RXS, LINE: 4 */
/* @ START FILE: LIB.RXS (Sun Sep 09 2001 01:46:40AM) */
say 'lib'
/* @ END   FILE: LIB.RXS (processed 2 lines) */
/* @ FILE<: MAIN.RXS, LINE: 4 */
say 'done'
/* @ END   FILE: MAIN.RXS (processed 5 lines) */
