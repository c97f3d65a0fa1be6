out.cmd: main.rxs debug.rxs
debug.rxs:
