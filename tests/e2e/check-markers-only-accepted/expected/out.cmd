/*
 * MARLOVEN VERSION: 97.305
 * BUILT AT        : Sun Sep 09 2001 01:46:40AM
 * SOURCE          : MAIN.RXS
 * DESTINATION     : OUT.CMD
 */

/* @ START FILE: MAIN.RXS (Sun Sep 09 2001 01:46:40AM) */
/* @ FILE>: MAIN.RXS, LINE: 3 */
/* @ START FILE: EMPTY.RXS (Sun Sep 09 2001 01:46:40AM) */
/* @ END   FILE: EMPTY.RXS (processed 0 lines) */
/* @ FILE<: MAIN.RXS, LINE: 3 */
/* @ END   FILE: MAIN.RXS (processed 3 lines) */
