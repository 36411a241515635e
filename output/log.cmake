# The log file.
