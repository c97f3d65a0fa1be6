out.cmd: main.rxs
