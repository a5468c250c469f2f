// WinKernel
