/*
 * MARLOVEN VERSION: 97.305
 * BUILT AT        : Sun Sep 09 2001 01:46:40AM
 * SOURCE          : MAIN.RXS
 * DESTINATION     : OUT.CMD
 */

/* @ START FILE: MAIN.RXS (Sun Sep 09 2001 01:46:40AM) */
say "<second-5>" "USES_late"
say "<second-6> <second-6>"
/* @ END   FILE: MAIN.RXS (processed 6 lines) */
