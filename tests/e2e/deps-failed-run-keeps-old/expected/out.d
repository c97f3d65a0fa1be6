out.cmd: main.rxs old.rxs
old.rxs:
