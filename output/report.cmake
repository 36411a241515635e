# The report engine, printing and the QR Code.
