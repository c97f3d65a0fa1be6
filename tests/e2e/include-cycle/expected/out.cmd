/*
 * MARLOVEN VERSION: 97.305
 * BUILT AT        : Sun Sep 09 2001 01:46:40AM
 * SOURCE          : MAIN.RXS
 * DESTINATION     : OUT.CMD
 */

/* @ START FILE: MAIN.RXS (Sun Sep 09 2001 01:46:40AM) */
say 1
/* @ FILE>: MAIN.RXS, LINE: 2 */
/* @ START FILE: A.RXS (Sun Sep 09 2001 01:46:40AM) */
/* @ FILE>: A.RXS, LINE: 1 */
/* @ START FILE: B.RXS (Sun Sep 09 2001 01:46:40AM) */
say "b"
/* @ FILE>: B.RXS, LINE: 2 */
