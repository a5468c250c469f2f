// ErrorInfo
