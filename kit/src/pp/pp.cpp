// placeholder: the pretty-printing engine lands here
