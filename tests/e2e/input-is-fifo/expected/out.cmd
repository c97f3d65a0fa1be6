/*
 * MARLOVEN VERSION: 97.305
 * BUILT AT        : Sun Sep 09 2001 01:46:40AM
 * SOURCE          : PIPE.RXS
 * DESTINATION     : OUT.CMD
 */

