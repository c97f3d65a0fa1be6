older output
