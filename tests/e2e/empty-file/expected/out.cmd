/*
 * MARLOVEN VERSION: 97.305
 * BUILT AT        : Sun Sep 09 2001 01:46:40AM
 * SOURCE          : EMPTY.RXS
 * DESTINATION     : OUT.CMD
 */

/* @ START FILE: EMPTY.RXS (Sun Sep 09 2001 01:46:40AM) */
/* @ END   FILE: EMPTY.RXS (processed 0 lines) */
