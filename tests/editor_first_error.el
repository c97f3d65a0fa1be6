;;; SPDX-License-Identifier: MIT
;;; Reads an error file in compilation mode, goes to its first error as
;;; `next-error' does, and writes "FILE:LINE" of where it went, FILE
;;; relative to the error file's folder, to the result file.
;;;   emacs --batch -Q -l editor_first_error.el ERRORS RESULT
(require 'compile)
(let* ((errors (expand-file-name (nth 0 command-line-args-left)))
       (result (expand-file-name (nth 1 command-line-args-left)))
       (folder (file-name-directory errors)))
  (setq command-line-args-left nil)
  (with-current-buffer (find-file-noselect errors)
    (compilation-mode)
    (setq next-error-last-buffer (current-buffer)))
  (next-error 1 t)
  (with-current-buffer (window-buffer (selected-window))
    (write-region (format "%s:%d\n" (file-relative-name buffer-file-name folder)
                          (line-number-at-pos))
                  nil result)))
