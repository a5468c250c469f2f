// OleAuto
