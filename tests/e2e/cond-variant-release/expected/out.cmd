/*
 * MARLOVEN VERSION: 97.305
 * BUILT AT        : Sun Sep 09 2001 01:46:40AM
 * SOURCE          : MAIN.RXS
 * DESTINATION     : OUT.CMD
 */

/* @ START FILE: MAIN.RXS (Sun Sep 09 2001 01:46:40AM) */
/* @ FILE>: MAIN.RXS, LINE: 6 */
/* @ START FILE: RELEASE.RXS (Sun Sep 09 2001 01:46:40AM) */
say 'quiet'
/* @ END   FILE: RELEASE.RXS (processed 1 lines) */
/* @ FILE<: MAIN.RXS, LINE: 6 */
say 'not a debug build'
say 'done'
/* @ END   FILE: MAIN.RXS (processed 11 lines) */
